# tavrel_add_test(<folder> <Source.cpp> [extra libraries...])
# Builds one Qt Test executable from tests/<folder>/<Source.cpp>, links the folder's library
# (tavrel_<folder>) and Qt Test, and registers it with CTest to run headless.
function(tavrel_add_test folder source)
  get_filename_component(name ${source} NAME_WE)
  set(target test_${folder}_${name})
  add_executable(${target} ${source})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PRIVATE tavrel_${folder} Qt6::Test ${ARGN})
  target_compile_definitions(${target} PRIVATE
    TAVREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TAVREL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${folder}.${name} COMMAND ${target})
  set_tests_properties(${folder}.${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 300)
endfunction()

# tavrel_library(<folder> [libraries it links...])
# Makes the static library tavrel_<folder> from every .cpp/.h in the current folder. A folder
# with headers only so far becomes an interface library, so the tree configures while it grows.
function(tavrel_library folder)
  file(GLOB cpp CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB hdr CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(cpp)
    add_library(tavrel_${folder} STATIC ${cpp} ${hdr})
    target_include_directories(tavrel_${folder} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(tavrel_${folder} PUBLIC ${ARGN})
    set_target_properties(tavrel_${folder} PROPERTIES AUTOMOC ON)
  else()
    add_library(tavrel_${folder} INTERFACE)
    target_include_directories(tavrel_${folder} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(tavrel_${folder} INTERFACE ${ARGN})
  endif()
endfunction()

# A folder joins the build once it has its CMakeLists.txt.
macro(tavrel_subdirectory dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endmacro()
