// SPDX-License-Identifier: GPL-3.0-or-later
// Environment variables for the game, given by the page before it starts
// (Module.zumbarokEnvironment): the page's ?log=RULES becomes
// QT_LOGGING_RULES, as on the desktop, for finding out why the game
// misbehaves in a browser.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  var environment = Module['zumbarokEnvironment'] || {};
  for (var name in environment) ENV[name] = environment[name];
});
