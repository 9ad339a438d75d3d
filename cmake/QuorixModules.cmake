# One static library per subsystem folder: the engines and data modules from
# src/<name>/*.cpp, and a second library with its windows from src/<name>/ui/.
# New source files are picked up without editing any CMakeLists.
# Ninja reruns moc only when a header it already knows changes. When the
# glob brings a new file, drop the stamp so that moc looks at every header.
function(quorix_rerun_moc_on_new_files target sources)
  string(SHA1 sources_hash "${sources}")
  set(hash_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.sha1)
  if(EXISTS ${hash_file})
    file(READ ${hash_file} previous_hash)
  endif()
  if(NOT "${previous_hash}" STREQUAL "${sources_hash}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${hash_file} "${sources_hash}")
  endif()
endfunction()

function(quorix_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;UI_DEPENDS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${name})

  file(GLOB engine_sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_library(qx_${name} STATIC ${engine_sources})
  target_include_directories(qx_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(qx_${name} PUBLIC ${ARG_DEPENDS})
  quorix_rerun_moc_on_new_files(qx_${name} "${engine_sources}")

  file(GLOB ui_sources CONFIGURE_DEPENDS ${dir}/ui/*.cpp ${dir}/ui/*.h ${dir}/ui/*.ui)
  if(ui_sources)
    add_library(qx_${name}_ui STATIC ${ui_sources})
    target_link_libraries(qx_${name}_ui PUBLIC qx_${name} Qt6::Widgets ${ARG_UI_DEPENDS})
    quorix_rerun_moc_on_new_files(qx_${name}_ui "${ui_sources}")
  endif()
endfunction()
