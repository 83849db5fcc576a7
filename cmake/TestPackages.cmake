# SPDX-License-Identifier: GPL-3.0-or-later
# What building the tests needs beyond the game, looked for without failing:
# GoogleTest, and Qt's private headers for the accessibility test (up to
# Qt 6.8 finding Gui defines Qt6::GuiPrivate even when its headers and the
# XKB library it links are missing, and the generate step would fail).

# The Debian packages of what is missing, as a readable list ("" when all is
# there).
function(zumbarok_missing_test_packages out)
  set(missing)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    list(APPEND missing "GoogleTest (Debian libgtest-dev)")
  endif()
  if(NOT DEFINED ZUMBAROK_BUILD_GAME OR ZUMBAROK_BUILD_GAME)
    find_package(Qt6 QUIET COMPONENTS Gui)
    if(Qt6Gui_FOUND AND NOT TARGET Qt6::GuiPrivate)
      set(QT_NO_PRIVATE_MODULE_WARNING ON)
      find_package(Qt6 QUIET COMPONENTS GuiPrivate)
    endif()
    set(private_ok FALSE)
    if(TARGET Qt6::GuiPrivate AND TARGET XKB::XKB)
      set(private_ok TRUE)
      get_target_property(dirs Qt6::GuiPrivate INTERFACE_INCLUDE_DIRECTORIES)
      # The folders, some inside generator expressions (Qt 6.8).
      foreach(dir IN LISTS dirs)
        if(dir MATCHES "(/[^>]*)>*$")
          if(NOT IS_DIRECTORY "${CMAKE_MATCH_1}")
            set(private_ok FALSE)
          endif()
        endif()
      endforeach()
    endif()
    if(Qt6Gui_FOUND AND NOT private_ok)
      list(APPEND missing "Qt's private headers (Debian qt6-base-private-dev)")
    endif()
  endif()
  list(JOIN missing " and " text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The packages scripts/test would install here, as scripts/deps.sh finds
# them missing; a machine without dpkg gets the script's name instead.
function(zumbarok_packages_scripts_test_installs out)
  set(list "")
  find_program(ZUMBAROK_DPKG_QUERY dpkg-query)
  find_program(ZUMBAROK_BASH bash)
  if(ZUMBAROK_DPKG_QUERY AND ZUMBAROK_BASH)
    execute_process(COMMAND ${ZUMBAROK_BASH} ${PROJECT_SOURCE_DIR}/scripts/deps.sh --tests --missing
                    OUTPUT_VARIABLE list OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      set(list "")
    endif()
  endif()
  if(list STREQUAL "")
    set(list "what scripts/deps.sh --tests lists")
  endif()
  set(${out} "${list}" PARENT_SCOPE)
endfunction()
