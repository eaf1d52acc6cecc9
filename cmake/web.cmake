# The web build (Emscripten): what this toolchain needs that the native build gets from
# the system. Included by the top-level CMakeLists.txt when EMSCRIPTEN is set.

# <coroutine> for this toolchain's C++ library, on the web build's include path only.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/emscripten)

# The system's header-only libraries, each linked into a folder of its own: adding the
# host's /usr/include itself would put its C library in front of Emscripten's.
set(CRICKET_WEB_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${CRICKET_WEB_HEADERS})
foreach(dir nlohmann spdlog fmt)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "web build: /usr/include/${dir} is missing (scripts/setup installs it)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${CRICKET_WEB_HEADERS}/${dir} SYMBOLIC)
endforeach()
add_library(web_host_headers INTERFACE)
target_include_directories(web_host_headers SYSTEM INTERFACE ${CRICKET_WEB_HEADERS})
# spdlog and fmt as header-only libraries (the packaged ones are compiled for the host).
target_compile_definitions(web_host_headers INTERFACE SPDLOG_HEADER_ONLY FMT_HEADER_ONLY)

# Exceptions stay on: the game's port and parsers report errors by throwing.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
