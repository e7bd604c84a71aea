# The kit's shared libraries and their internal twins.

# kit_add_shared_library(<Name> INTERNAL <internal target> EXPORTS <version script>
#                        SOURCES <files...> [SHARED_ONLY_SOURCES <files...>]
#                        [PUBLIC_INCLUDE <dirs...>] [PRIVATE_INCLUDE <dir>] [LIBRARIES <targets...>]
#                        [SHARED_PROPERTIES <property> <value>...])
#
# Compiles SOURCES once and makes of them the shared library <Name>, which exports exactly
# what the version script lists, and the static library <internal target>, the same code
# for the programs, tests, benchmarks and fuzz targets that reach the internals.
# PUBLIC_INCLUDE is the library's public header folder; PRIVATE_INCLUDE (by default the
# folder of the calling CMakeLists.txt) is the library's private include root, which the
# internal target hands on to whoever links it. LIBRARIES are linked privately into the shared library and
# publicly through the internal one. SHARED_ONLY_SOURCES are compiled for the shared
# library alone (for example code that needs a header generated at build time).
function(kit_add_shared_library name)
  cmake_parse_arguments(arg "" "INTERNAL;EXPORTS;PRIVATE_INCLUDE"
                        "SOURCES;SHARED_ONLY_SOURCES;PUBLIC_INCLUDE;LIBRARIES;SHARED_PROPERTIES"
                        ${ARGN})
  if(NOT arg_INTERNAL OR NOT arg_EXPORTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "kit_add_shared_library(${name}): INTERNAL, EXPORTS and SOURCES are required")
  endif()
  set(root "${CMAKE_CURRENT_SOURCE_DIR}")
  if(arg_PRIVATE_INCLUDE)
    set(root "${arg_PRIVATE_INCLUDE}")
  endif()
  set(objects ${arg_INTERNAL}_objects)

  add_library(${objects} OBJECT ${arg_SOURCES})
  target_include_directories(${objects} PUBLIC ${arg_PUBLIC_INCLUDE} PRIVATE "${root}")
  target_link_libraries(${objects} PUBLIC ${arg_LIBRARIES})

  add_library(${name} SHARED $<TARGET_OBJECTS:${objects}> ${arg_SHARED_ONLY_SOURCES})
  target_include_directories(${name} PUBLIC ${arg_PUBLIC_INCLUDE} PRIVATE "${root}")
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  kit_export_only(${name} "${arg_EXPORTS}")
  if(arg_SHARED_PROPERTIES)
    set_target_properties(${name} PROPERTIES ${arg_SHARED_PROPERTIES})
  endif()

  add_library(${arg_INTERNAL} STATIC $<TARGET_OBJECTS:${objects}>)
  target_include_directories(${arg_INTERNAL} PUBLIC ${arg_PUBLIC_INCLUDE} "${root}")
  target_link_libraries(${arg_INTERNAL} PUBLIC ${arg_LIBRARIES})
endfunction()
