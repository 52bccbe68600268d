# Fails the configure step when a target of one layer links a target of a
# layer that comes later in KORVA_LAYERS (an include or link going up).
# Targets outside the layer folders (tests, benchmarks, the top-level
# interface targets) are not checked: they may use any layer.

# Every build-system target defined in DIR and its subdirectories.
function(_korva_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _korva_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# What TARGET links, directly and through its interface, each name with a
# $<LINK_ONLY:...> wrapper taken off.
function(_korva_links_of target out)
  get_target_property(type ${target} TYPE)
  set(links "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND links ${direct})
    endif()
  endif()
  get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
  if(iface)
    list(APPEND links ${iface})
  endif()
  list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# Index in LAYERS of the layer whose folder holds PATH, or -1.
function(_korva_layer_of path layers out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
  set(found -1)
  set(i 0)
  foreach(layer IN LISTS layers)
    if(rel STREQUAL layer OR rel MATCHES "^${layer}/")
      set(found ${i})
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(korva_check_layers layers)
  set(index 0)
  foreach(layer IN LISTS layers)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${layer}/CMakeLists.txt)
      _korva_targets_below(${PROJECT_SOURCE_DIR}/${layer} targets)
      foreach(target IN LISTS targets)
        _korva_links_of(${target} links)
        foreach(link IN LISTS links)
          if(NOT TARGET ${link})
            continue()
          endif()
          get_target_property(imported ${link} IMPORTED)
          if(imported)
            continue()
          endif()
          get_target_property(link_dir ${link} SOURCE_DIR)
          _korva_layer_of(${link_dir} "${layers}" link_index)
          if(link_index GREATER index)
            list(GET layers ${link_index} link_layer)
            message(FATAL_ERROR
              "Layer '${layer}': target '${target}' links '${link}' of the later layer "
              "'${link_layer}'. A layer may use only the layers listed before it in "
              "KORVA_LAYERS (top-level CMakeLists.txt).")
          endif()
        endforeach()
      endforeach()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()
