import './main/boot';
