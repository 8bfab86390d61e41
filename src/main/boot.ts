// The page script's entry: runs once and starts the application the address selects.
import { installLearnPanel } from './learnWiring';
import { learnWindowMain } from './learnWindowMain';
import { mainApp } from './mainApp';
import { routeFor } from './route';
import { profilesWindowMain } from '../profiles/profilesWindowMain';

const route = routeFor(location.hash);
if (route === 'learn') learnWindowMain();
else if (route === 'profiles') profilesWindowMain();
else {
  installLearnPanel();
  mainApp();
}
