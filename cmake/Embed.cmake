# vornexa_embed(TARGET SYMBOL FILE): compiles FILE into TARGET as
#   extern const unsigned char SYMBOL[]; extern const std::size_t SYMBOL_size;
# in namespace vornexa_data, so content ships inside the program image. Users
# of TARGET declare them by including "embedded_SYMBOL.h".
set(VORNEXA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake)

function(vornexa_embed target symbol file)
  get_filename_component(abs "${file}" ABSOLUTE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.cpp")
  file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.h" CONTENT
"// The bytes of ${file}, built into the program image.
#pragma once
#include <cstddef>
namespace vornexa_data {
extern const unsigned char ${symbol}[];
extern const std::size_t ${symbol}_size;
}
")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${abs} -DOUTPUT=${out} -DSYMBOL=${symbol} -P ${VORNEXA_EMBED_SCRIPT}
    DEPENDS "${abs}" ${VORNEXA_EMBED_SCRIPT}
    COMMENT "Embedding ${file} as ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# vornexa_library(NAME GLOBS... [LIBS libs...]): a static library of the files
# matching GLOBS, or an empty interface library while none exist yet.
function(vornexa_library name)
  cmake_parse_arguments(L "" "" "GLOBS;LIBS;INCLUDES" ${ARGN})
  set(files)
  foreach(pattern IN LISTS L_GLOBS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    list(APPEND files ${found})
  endforeach()
  if(files)
    add_library(${name} STATIC ${files})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${L_INCLUDES})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${L_INCLUDES})
  endif()
endfunction()

# vornexa_add_test(NAME SOURCES... [LIBS ...] [LABELS ...]): a GoogleTest
# executable whose cases CTest discovers.
function(vornexa_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${T_LIBS})
  target_compile_definitions(${name} PRIVATE VORNEXA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # GCC 12 at -O2 reports impossible overlaps and bounds inside inlined
  # std::string and std::vector code that the tests build freely.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE -Wno-restrict -Wno-array-bounds -Wno-stringop-overread)
  endif()
  if(T_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES LABELS "${T_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120)
  endif()
endfunction()
