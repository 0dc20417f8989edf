# tavrel_add_test(<folder> <Source.cpp> [extra libraries...])
# Builds one Qt Test executable from tests/<folder>/<Source.cpp>, links the folder's library
# (tavrel_<folder>) and Qt Test, and registers it with CTest to run headless, with a settings
# folder of its own in the build tree (the user's settings are never touched).
function(tavrel_add_test folder source)
  get_filename_component(name ${source} NAME_WE)
  set(target test_${folder}_${name})
  add_executable(${target} ${source})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PRIVATE tavrel_${folder} Qt6::Test ${ARGN})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    TAVREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TAVREL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${folder}.${name} COMMAND ${target})
  set_tests_properties(${folder}.${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/config-${name}"
    TIMEOUT 300)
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

# tavrel_plain_library(<folder> [libraries it links...])
# A library of plain C++: the standard library and header-only Eigen and xxHash, no Qt, so that
# it builds anywhere (the browser edition too) and runs under the sanitizers. Linking Qt, or a
# source that includes a Qt header, stops the configuration.
function(tavrel_plain_library folder)
  foreach(lib IN LISTS ARGN)
    if(lib MATCHES "^Qt")
      message(FATAL_ERROR "${folder}/ is plain C++ and may not link ${lib}")
    endif()
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} qt REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt)")
    if(qt)
      message(FATAL_ERROR "${source} includes Qt (${qt}); ${folder}/ is plain C++")
    endif()
  endforeach()
  tavrel_library(${folder} ${ARGN})
  get_target_property(type tavrel_${folder} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    set_target_properties(tavrel_${folder} PROPERTIES AUTOMOC OFF)
  endif()
endfunction()

# A folder joins the build once it has its CMakeLists.txt.
macro(tavrel_subdirectory dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endmacro()

# tavrel_add_fuzzer(<name> <Source.cpp> [libraries...])
# <Source.cpp> defines LLVMFuzzerTestOneInput. It is linked with the replay driver into
# fuzz_replay_<name>, which CTest runs over corpus/<name>/ beside the source with any compiler.
# With clang and TAVREL_FUZZ it also becomes the libFuzzer target fuzz_<name>.
function(tavrel_add_fuzzer name source)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  add_executable(fuzz_replay_${name} ${source} ${TAVREL_FUZZ_REPLAY})
  target_link_libraries(fuzz_replay_${name} PRIVATE ${ARGN})
  add_test(NAME fuzz.${name} COMMAND fuzz_replay_${name} ${corpus})
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300)
  if(TAVREL_FUZZ)
    add_executable(fuzz_${name} ${source})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
  endif()
endfunction()
