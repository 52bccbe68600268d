# What makes a cold build of the whole tree (tests included) cheaper without
# changing what it builds: precompiled headers and a faster linker.

option(KORVA_PCH "Precompile the headers that most sources of a target include" ON)

# Headers nearly every source includes, by what the target links. A header
# here must be one the sources include anyway: a precompiled header adds to
# every source of the target.
set(_korva_pch_std <string> <vector> <functional> <optional> <algorithm> <memory> <stdexcept> <string_view> <map>)
set(_korva_pch_qt <QApplication> <QWidget> <QString> <QVBoxLayout> <QLineEdit> <QLabel> <QKeyEvent> <QTimer>
  <QPointer> <QAction>)
set(_korva_pch_gtest <gtest/gtest.h>)

# Gives every compiled target below DIR a precompiled header made of the sets
# its direct links call for.
function(korva_precompile_headers dir)
  if(NOT KORVA_PCH)
    return()
  endif()
  _korva_targets_below(${dir} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    if(NOT sources MATCHES "\\.cpp")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    set(headers ${_korva_pch_std})
    if(links MATCHES "Qt6::Widgets")
      list(APPEND headers ${_korva_pch_qt})
    endif()
    if(links MATCHES "GTest::")
      list(APPEND headers ${_korva_pch_gtest})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  endforeach()
endfunction()

# mold links the test programs, each carrying the static libraries' debug
# information, many times faster than GNU ld. The plug-in's own link names
# gold (shell/CMakeLists.txt), which comes later on its command line and wins.
find_program(KORVA_MOLD mold)
if(KORVA_MOLD)
  add_link_options(-fuse-ld=mold)
endif()
