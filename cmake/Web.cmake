# SPDX-License-Identifier: GPL-3.0-or-later
# The game in a browser page (Qt for WebAssembly, built by scripts/build-web):
# how the game is linked there, and the page it is installed as.  Included
# from data/, once the icons are known.
#
# cmake --install BUILD --component web --prefix FOLDER puts the whole page
# into FOLDER: index.html, Qt's loader, the game's script and .wasm, and the
# icons.  Any static web server serves that folder as it is.

# The modal dialogs run event loops of their own inside a handler: Asyncify
# lets such a loop give the browser its turn and come back (Qt's wasm
# platform suspends and resumes through it).  Emscripten builds Asyncify
# code small only when optimising for size.
target_link_options(zumbarok PRIVATE "SHELL:-s ASYNCIFY" -Os)
# The platform plugin alone: the game's images are compiled in, in formats
# that Qt Gui reads by itself.
qt_import_plugins(zumbarok EXCLUDE_BY_TYPE imageformats)
# The game's news for a screen reader, passed to the page; the failed save
# told without a second waiting loop.
target_sources(zumbarok PRIVATE ${PROJECT_SOURCE_DIR}/src/forms/AccessibilityWeb.cpp
  ${PROJECT_SOURCE_DIR}/src/SPropBox/SaveFailureWeb.cpp)
# The name file's folder kept in the browser's storage (IndexedDB), and a
# file sync that does not wait for it.
set(zumbarok_storage_js ${PROJECT_SOURCE_DIR}/src/NameFile/KeepSavedWeb.js)
set(zumbarok_sync_js ${PROJECT_SOURCE_DIR}/src/SmallFile/web/FileSync.js)
target_link_options(zumbarok PRIVATE -lidbfs.js "SHELL:--pre-js ${zumbarok_storage_js}"
  "SHELL:--js-library ${zumbarok_sync_js}")
# The help documents inside the game, in its current folder, where the help
# is looked for first.
foreach(help IN LISTS ZUMBAROK_HELP_FILES)
  target_link_options(zumbarok PRIVATE "SHELL:--embed-file ${CMAKE_CURRENT_SOURCE_DIR}/${help}@/${help}")
  list(APPEND zumbarok_embedded ${CMAKE_CURRENT_SOURCE_DIR}/${help})
endforeach()
# The environment the page gives the game.
set(zumbarok_environment_js ${CMAKE_CURRENT_SOURCE_DIR}/web/environment.js)
target_link_options(zumbarok PRIVATE "SHELL:--pre-js ${zumbarok_environment_js}")
set_property(TARGET zumbarok APPEND PROPERTY LINK_DEPENDS
  ${zumbarok_storage_js} ${zumbarok_sync_js} ${zumbarok_environment_js} ${zumbarok_embedded})

set(page ${CMAKE_BINARY_DIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
              ${page}/qtloader.js ${page}/zumbarok.js ${page}/zumbarok.wasm
        DESTINATION . COMPONENT web EXCLUDE_FROM_ALL)
# The licences: the game's, and the font's that the .wasm carries.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/fonts/OFL.txt
        DESTINATION . COMPONENT web EXCLUDE_FROM_ALL)
foreach(size 64 128)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/${ZUMBAROK_APP_ID}.png
          DESTINATION . RENAME zumbarok-${size}.png COMPONENT web EXCLUDE_FROM_ALL)
endforeach()
