# Writes the registrations the install ships for its own controls: each library registered
# with qvdispatch into an empty registry, and the paths of the libraries written relative to
# the install prefix ("${prefix}/lib/<name>"), so that the controls are found wherever the
# prefix is, without a registration step.
#   cmake -DQVDISPATCH=... -DLIBRARIES=a.so|b.so -DLIBDIR=lib -DWORK=dir -DOUT=classes.reg -P ShippedRegistry.cmake
string(REPLACE "|" ";" libraries "${LIBRARIES}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/registry ${WORK}/root)
set(ENV{QV_REGISTRY_DIR} ${WORK}/registry)
set(ENV{ASAN_OPTIONS} detect_leaks=0)
foreach(library IN LISTS libraries)
  execute_process(COMMAND ${QVDISPATCH} --data-root ${WORK}/root register ${library}
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot register ${library}: ${error}")
  endif()
endforeach()
file(READ ${WORK}/registry/classes.reg text)
foreach(library IN LISTS libraries)
  file(REAL_PATH ${library} real)
  get_filename_component(name ${library} NAME)
  get_filename_component(folder ${real} DIRECTORY)
  string(REPLACE "${real}" "\${prefix}/${LIBDIR}/${name}" text "${text}")
  string(REPLACE "\"${folder}\"" "\"\${prefix}/${LIBDIR}\"" text "${text}")
endforeach()
string(REPLACE "written by the programs" "the install's own controls, written by the build" text "${text}")
file(WRITE ${OUT}.new "${text}")
file(RENAME ${OUT}.new ${OUT})
file(REMOVE_RECURSE ${WORK})
