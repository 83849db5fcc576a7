// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of the player-name file kept in the browser's storage
// (IndexedDB, through emscripten's IDBFS): filled from it before the game
// starts, copied back to it after each save (KeepSavedWeb.cpp).  The folder
// is the one the game keeps its settings in: $HOME/.config/zumbarok, $HOME
// being emscripten's /home/web_user.  What the page learns is in
// Module.zumbarokStorage: state "kept" or "refused", the browser's error,
// and how many copies are under way and done.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  var folder = '/home/web_user/.config/zumbarok';
  var storage = Module['zumbarokStorage'] = {state: 'loading', error: '', copying: 0, copied: 0};
  var refuse = function (error) {
    storage.state = 'refused';
    storage.error = String(error && (error.message || error.name) || error);
    console.warn('The browser keeps no data of this page: ' + storage.error);
  };
  Module['zumbarokKeepSaved'] = function () {
    if (storage.state !== 'kept') return 1;
    storage.copying++;
    FS.syncfs(false, function (error) {
      storage.copying--;
      if (error) refuse(error);
      else storage.copied++;
    });
    return 0;
  };
  try {
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
  } catch (error) {
    refuse(error);
    return;
  }
  // The game waits for its folder; a storage that does not answer within a
  // few seconds leaves it with none rather than with no game.
  var waiting = true;
  var done = function (error) {
    if (!waiting) return;
    waiting = false;
    if (error) refuse(error);
    else storage.state = 'kept';
    removeRunDependency('zumbarok-storage');
  };
  addRunDependency('zumbarok-storage');
  setTimeout(function () { done(new Error('the storage did not answer')); }, 5000);
  try {
    FS.syncfs(true, done);
  } catch (error) {
    done(error);
  }
});
