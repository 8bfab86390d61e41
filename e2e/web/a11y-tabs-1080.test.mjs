// The accessibility engine over every tab of the built page in the 1080 px window.
import { scanTabsFile } from '../lib/axe.mjs';

scanTabsFile(1080);
