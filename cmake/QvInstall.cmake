# The install layout, staged the same way in the build tree:
#   bin/                      programs under their plain names
#   lib/                      the shared libraries
#   share/talkinghead/        the program data (the install folder): models, samples,
#                             faces, the lip-sync data folder, and programs under the
#                             install-relative names the application gives them
# Programs find the install folder as the nearest share/talkinghead above them
# (platform/io/UserFolders.h), so the build tree runs exactly as installed.
include(GNUInstallDirs)
set(QV_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/talkinghead)
set(QV_STAGED_DATA_DIR ${PROJECT_BINARY_DIR}/${QV_DATA_INSTALL_DIR})
set(QV_OSCULA_DATA_DIR ${QV_STAGED_DATA_DIR}/OsculaData)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
file(MAKE_DIRECTORY ${QV_STAGED_DATA_DIR} ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}
     ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})

# The shared libraries and programs, installed and staged once every folder has made its
# targets. A program with DATA_NAMES is also reachable under those names (relative to the
# install folder, e.g. "editor/talkwriter.exe") as links to its bin/ file.
#   qv_install_libraries(target...)
#   qv_install_program(target [DATA_NAMES name...])
function(qv_install_libraries)
  foreach(target IN LISTS ARGN)
    install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    add_custom_target(stage_${target} ALL
      COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${target}>
              ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${target}>
      VERBATIM)
    add_dependencies(stage_${target} ${target})
  endforeach()
endfunction()

function(qv_install_program target)
  cmake_parse_arguments(A "" "" "DATA_NAMES" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(staged ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>)
  set(links COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${target}> ${staged})
  foreach(name IN LISTS A_DATA_NAMES)
    get_filename_component(folder ${name} DIRECTORY)
    # From share/talkinghead/<folder>/ back to the prefix, then bin/<program>.
    file(RELATIVE_PATH up ${QV_STAGED_DATA_DIR}/${folder} ${PROJECT_BINARY_DIR})
    string(REGEX REPLACE "/$" "" up "${up}")
    set(target_link ${up}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>)
    list(APPEND links
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_STAGED_DATA_DIR}/${folder}
      COMMAND ${CMAKE_COMMAND} -E create_symlink ${target_link} ${QV_STAGED_DATA_DIR}/${name})
  endforeach()
  add_custom_target(stage_${target} ALL ${links} VERBATIM)
  add_dependencies(stage_${target} ${target})
endfunction()

# The shipped data files, copied into the staged install folder (names in lower case).
#   qv_stage_data(DESTINATION folder FILES source...)
function(qv_stage_data)
  cmake_parse_arguments(A "" "DESTINATION" "FILES" ${ARGN})
  set(outputs)
  foreach(source IN LISTS A_FILES)
    get_filename_component(name ${source} NAME)
    string(TOLOWER ${name} lower)
    set(out ${QV_STAGED_DATA_DIR}/${A_DESTINATION}/${lower})
    add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy ${source} ${out} DEPENDS ${source} VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  string(MAKE_C_IDENTIFIER "stage_data_${A_DESTINATION}" name)
  add_custom_target(${name} ALL DEPENDS ${outputs})
endfunction()
