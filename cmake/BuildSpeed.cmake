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

# True in OUT when TARGET reaches Qt through its links: Qt's targets then add
# -fPIC to its compile line, which a precompiled header must share.
function(_korva_reaches_qt target out)
  set(seen "")
  set(queue ${target})
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t MATCHES "^Qt6::")
      set(found TRUE)
      break()
    endif()
    _korva_links_of(${t} links)
    list(APPEND queue ${links})
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Gives every compiled target below DIR a precompiled header made of the sets
# its direct links call for. Targets that would compile the same header share
# one, made once by a donor target of their kind (a header made for a library,
# -fPIC, does not serve an executable, -fPIE): a precompiled Qt header costs as
# much as several sources, and some thirty targets would each make their own.
function(korva_precompile_headers dir)
  if(NOT KORVA_PCH)
    return()
  endif()
  _korva_targets_below(${dir} targets)
  # The donors are made here, where the subfolders' Qt targets are not seen.
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  set(donors "")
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
    set(donor_links "")
    set(kind std)
    if(links MATCHES "Qt6::Widgets")
      list(APPEND headers ${_korva_pch_qt})
      list(APPEND donor_links Qt6::Widgets)
      string(APPEND kind _qt)
    endif()
    if(links MATCHES "GTest::")
      list(APPEND headers ${_korva_pch_gtest})
      list(APPEND donor_links GTest::gtest)
      string(APPEND kind _gtest)
    endif()
    # Hidden symbols are decided while the headers are read.
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    if(visibility STREQUAL "hidden")
      string(APPEND kind _hidden)
    endif()
    if(type STREQUAL "EXECUTABLE")
      _korva_reaches_qt(${target} qt)
      if(qt AND NOT kind MATCHES "_qt")
        string(APPEND kind _pic)
        list(APPEND donor_links Qt6::Core)
      endif()
      string(APPEND kind _exe)
    else()
      string(APPEND kind _lib)
    endif()
    set(donor korva_pch_${kind})
    if(NOT donor IN_LIST donors)
      list(APPEND donors ${donor})
      if(type STREQUAL "EXECUTABLE")
        add_executable(${donor} EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/pch_donor_main.cpp)
      else()
        add_library(${donor} STATIC EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/pch_donor.cpp)
      endif()
      target_link_libraries(${donor} PRIVATE ${donor_links})
      if(visibility STREQUAL "hidden")
        set_target_properties(${donor} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
      endif()
      target_precompile_headers(${donor} PRIVATE ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endforeach()
endfunction()

option(KORVA_UNITY "Compile the sources of each library and test program a few at a time as one unit: \
a cold build costs much less, a change to one source recompiles its batch" OFF)

# With KORVA_UNITY, the libraries and test programs (test_*) below DIR are
# compiled eight sources to a unit: their sources each pull in the same Qt,
# GoogleTest and library headers and instantiate the same templates, which a
# unit does once. A name private to a source (an unnamed namespace, static)
# must then be unique in its library or program.
function(korva_unity_build dir)
  if(NOT KORVA_UNITY)
    return()
  endif()
  _korva_targets_below(${dir} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY)$" OR target MATCHES "^test_")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  endforeach()
endfunction()

# mold links the test programs, each carrying the static libraries' debug
# information, many times faster than GNU ld. The plug-in's own link names
# gold (shell/CMakeLists.txt), which comes later on its command line and wins.
find_program(KORVA_MOLD mold)
if(KORVA_MOLD)
  add_link_options(-fuse-ld=mold)
endif()
