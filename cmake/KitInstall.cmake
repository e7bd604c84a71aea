# What `cmake --install` puts where, and the files that let a host find the libraries.
#
#   bin/                      the programs (they find the kit's libraries in ../lib)
#   lib/                      the libraries: libName.so.1.M.P, the SONAME libName.so.1 and
#                             libName.so (hosts and virtual machines load them by that name)
#   lib/pkgconfig/            one NAME.pc a library
#   lib/cmake/TorvikKit/      the CMake package, one exported-target file a component
#   include/<library>/        the public headers
#   share/java/               the Java class's jar
#   share/lxra101/grammars/   the parser runtime's grammars, compiled and as sources
#   share/man/man1/           a manual page a program, written from its --help
#   share/doc/torvik-kit/     the example programs' sources
#   KIT_INSTALL_PYTHONDIR     the Python modules (lib/python3/dist-packages)
#
# Each file belongs to one install component, which is one Debian package (packaging/).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The interface generation of every kit library: a change that breaks hosts raises it.
set(KIT_LIBRARY_SOVERSION 1)
set(KIT_LIBRARY_VERSION "${KIT_LIBRARY_SOVERSION}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")

set(KIT_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/TorvikKit")
set(KIT_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
set(KIT_INSTALL_JAVADIR "${CMAKE_INSTALL_DATADIR}/java")
set(KIT_INSTALL_GRAMMARDIR "${CMAKE_INSTALL_DATADIR}/lxra101/grammars")
set(KIT_INSTALL_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/torvik-kit")
# Where Debian's python3 looks for modules of /usr; under another prefix, add it to PYTHONPATH.
set(KIT_INSTALL_PYTHONDIR "${CMAKE_INSTALL_LIBDIR}/python3/dist-packages"
    CACHE STRING "Where the kit's Python modules are installed, relative to the prefix")

# Installed programs look for the kit's libraries in ../lib, and beside themselves when a
# deployment copies programs and libraries into one application folder; installed libraries
# find their companions (the bridge its SDK) beside themselves. The build tree keeps its
# own paths.
file(RELATIVE_PATH kit_bin_to_lib "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
set(KIT_PROGRAM_INSTALL_RPATH "$ORIGIN/${kit_bin_to_lib}" "$ORIGIN")

# Install components, one Debian package each.
set(KIT_COMPONENTS updater fingerprint parser seriallink javabridge dev)

# The build tree's header folders are the build's own; an installed host sees include/.
function(kit_installed_include_folders target)
  get_target_property(build_includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set(includes "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
  foreach(folder IN LISTS build_includes)
    if(folder)
      list(APPEND includes "$<BUILD_INTERFACE:${folder}>")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${includes}")
endfunction()

# kit_install_library(<target> COMPONENT <install component> PACKAGE <CMake component>
#                     [EXPORT_NAME <imported target name>]
#                     [PKG_CONFIG <name> DESCRIPTION <text>] [HEADERS <dirs/files...>])
# Gives the shared library its SONAME and version, installs it with its libName.so link
# (the kit's libraries are loaded by that fixed name, so it travels with the library, not
# with the development files), exports it as TorvikKit::<EXPORT_NAME> in the CMake
# package's component PACKAGE, writes its pkg-config file and installs its public headers
# (folders are installed as they stand under include/, files into include/<PKG_CONFIG>/).
function(kit_install_library target)
  if(KIT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(arg "" "COMPONENT;PACKAGE;EXPORT_NAME;PKG_CONFIG;DESCRIPTION" "HEADERS" ${ARGN})
  if(NOT arg_COMPONENT OR NOT arg_PACKAGE)
    message(FATAL_ERROR "kit_install_library(${target}): COMPONENT and PACKAGE are required")
  endif()
  set_target_properties(${target} PROPERTIES VERSION "${KIT_LIBRARY_VERSION}" SOVERSION "${KIT_LIBRARY_SOVERSION}"
                                             INSTALL_RPATH "$ORIGIN")
  if(arg_EXPORT_NAME)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${arg_EXPORT_NAME})
  endif()
  kit_installed_include_folders(${target})
  install(TARGETS ${target} EXPORT TorvikKit${arg_PACKAGE}Targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${arg_COMPONENT} NAMELINK_COMPONENT ${arg_COMPONENT})
  set_property(GLOBAL APPEND PROPERTY KIT_PACKAGE_COMPONENTS ${arg_PACKAGE})

  foreach(header IN LISTS arg_HEADERS)
    if(IS_DIRECTORY "${header}")
      install(DIRECTORY "${header}" DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
    else()
      install(FILES "${header}" DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${arg_PKG_CONFIG} COMPONENT dev)
    endif()
  endforeach()

  if(arg_PKG_CONFIG)
    # Relocatable: the prefix is found from the file's own place, so a tree copied or
    # unpacked anywhere still answers with its own paths.
    get_target_property(output_name ${target} OUTPUT_NAME)
    if(NOT output_name)
      set(output_name ${target})
    endif()
    set(pc "${CMAKE_BINARY_DIR}/pkgconfig/${arg_PKG_CONFIG}.pc")
    file(WRITE "${pc}"
         "prefix=\${pcfiledir}/../..\n"
         "libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}\n"
         "includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}\n\n"
         "Name: ${arg_PKG_CONFIG}\n"
         "Description: ${arg_DESCRIPTION}\n"
         "Version: ${PROJECT_VERSION}\n"
         "Cflags: -I\${includedir}\n"
         "Libs: -L\${libdir} -Wl,-rpath,\${libdir} -l${output_name}\n")
    install(FILES "${pc}" DESTINATION ${KIT_INSTALL_PKGCONFIGDIR} COMPONENT dev)
  endif()
endfunction()

# kit_install_module(<target> COMPONENT <install component> [PACKAGE <CMake component>])
# A library loaded by its file name at run time (a plug-in, a stand-in SDK): no SONAME, no
# development files, installed beside the kit's libraries that load it. PACKAGE: a kit
# library of that CMake component links it, so it is known to the package as well.
function(kit_install_module target)
  if(KIT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(arg "" "COMPONENT;PACKAGE" "" ${ARGN})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  set(export)
  if(arg_PACKAGE)
    set(export EXPORT TorvikKit${arg_PACKAGE}Targets)
    kit_installed_include_folders(${target})
  endif()
  install(TARGETS ${target} ${export} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${arg_COMPONENT})
endfunction()

# kit_install_program(<target> COMPONENT <install component>)
# Installs a program into bin/ and records it for its manual page (kit_add_manual_pages).
function(kit_install_program target)
  if(KIT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(arg "" "COMPONENT" "" ${ARGN})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${KIT_PROGRAM_INSTALL_RPATH}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${arg_COMPONENT})
  set_property(GLOBAL APPEND PROPERTY KIT_INSTALLED_PROGRAMS ${target})
  set_property(GLOBAL PROPERTY KIT_INSTALL_COMPONENT_${target} ${arg_COMPONENT})
endfunction()

# kit_install_python_module(<target> COMPONENT <install component>)
# A Python extension module, installed where python3 finds it (KIT_INSTALL_PYTHONDIR).
function(kit_install_python_module target)
  if(KIT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(arg "" "COMPONENT" "" ${ARGN})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../..")
  install(TARGETS ${target} LIBRARY DESTINATION ${KIT_INSTALL_PYTHONDIR} COMPONENT ${arg_COMPONENT})
endfunction()

# After every library is declared: the CMake package. find_package(TorvikKit COMPONENTS ...)
# loads one exported-target file per component asked for (every one when none is named).
function(kit_install_cmake_package)
  if(KIT_FUZZ)
    return()
  endif()
  get_property(components GLOBAL PROPERTY KIT_PACKAGE_COMPONENTS)
  list(REMOVE_DUPLICATES components)
  foreach(component IN LISTS components)
    install(EXPORT TorvikKit${component}Targets NAMESPACE TorvikKit::
            DESTINATION ${KIT_INSTALL_CMAKEDIR} COMPONENT dev)
  endforeach()
  set(KIT_PACKAGE_COMPONENTS "${components}")
  configure_package_config_file("${CMAKE_SOURCE_DIR}/cmake/TorvikKitConfig.cmake.in"
      "${CMAKE_BINARY_DIR}/cmake/TorvikKitConfig.cmake" INSTALL_DESTINATION ${KIT_INSTALL_CMAKEDIR})
  write_basic_package_version_file("${CMAKE_BINARY_DIR}/cmake/TorvikKitConfigVersion.cmake"
      VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES "${CMAKE_BINARY_DIR}/cmake/TorvikKitConfig.cmake" "${CMAKE_BINARY_DIR}/cmake/TorvikKitConfigVersion.cmake"
          DESTINATION ${KIT_INSTALL_CMAKEDIR} COMPONENT dev)
endfunction()

# After every program is declared (kit_user_program, kit_install_program): the manual page
# of each installed program, written at build time from its --help and its commands'
# --help, so the two never say different things; installed into share/man/man1 with the
# program.
function(kit_add_manual_pages)
  if(KIT_FUZZ)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  get_property(programs GLOBAL PROPERTY KIT_INSTALLED_PROGRAMS)
  set(pages)
  foreach(target IN LISTS programs)
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
      set(name ${target})
    endif()
    get_property(commands GLOBAL PROPERTY KIT_USER_PROGRAM_COMMANDS_${target})
    get_property(component GLOBAL PROPERTY KIT_INSTALL_COMPONENT_${target})
    set(page "${CMAKE_BINARY_DIR}/man/man1/${name}.1")
    add_custom_command(
        OUTPUT "${page}"
        COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/cmake/help_to_man.py"
                $<TARGET_FILE:${target}> ${name} ${PROJECT_VERSION} "${page}" ${commands}
        DEPENDS ${target} "${CMAKE_SOURCE_DIR}/cmake/help_to_man.py"
        COMMENT "Writing the manual page of ${name}"
        VERBATIM)
    list(APPEND pages "${page}")
    install(FILES "${page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endforeach()
  add_custom_target(kit_manual_pages ALL DEPENDS ${pages})
endfunction()
