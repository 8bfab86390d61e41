// The accessibility engine over every tab of the built page in the 400 px panel.
import { scanTabsFile } from '../lib/axe.mjs';

scanTabsFile(400);
