# The browser build (emcmake cmake): SDL2 and Bullet come from build/web-deps (built from
# Debian's source packages by scripts/build-web-deps), the header-only libraries from the native
# -dev packages. The program links into the site folder with the content as one package.
set(ZEL_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "SDL2 and Bullet for the web")
set(ZEL_WEB_SITE "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the site is assembled")
if(NOT EXISTS "${ZEL_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "no web build of SDL2 in ${ZEL_WEB_DEPS}: run scripts/build-web-deps")
endif()

# The same target names as the native pkg-config / package look-ups.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE "${ZEL_WEB_DEPS}/include/SDL2")
target_link_libraries(PkgConfig::SDL2 INTERFACE "${ZEL_WEB_DEPS}/lib/libSDL2.a")
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET INTERFACE "${ZEL_WEB_DEPS}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE
  "${ZEL_WEB_DEPS}/lib/libBulletDynamics.a" "${ZEL_WEB_DEPS}/lib/libBulletCollision.a"
  "${ZEL_WEB_DEPS}/lib/libLinearMath.a")
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB INTERFACE "${ZEL_WEB_DEPS}/include/stb")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${ZEL_WEB_DEPS}/include")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 INTERFACE "${ZEL_WEB_DEPS}/include")
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm INTERFACE "${ZEL_WEB_DEPS}/include")
add_library(Threads::Threads INTERFACE IMPORTED)  # one thread in a page

# Content and shaders are found under this path inside the package.
set(ZEL_WEB_ROOT "/zelvora")
# <coroutine> for this toolchain; errors are thrown and caught as on the desktop; no fused
# multiply-add, as natively, so the simulation computes the same numbers.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/engine/platform/web/include")
add_compile_options(-fexceptions -ffp-contract=off)
add_link_options(-fexceptions)

function(zel_web_site target)
  set(font "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
  target_link_options(${target} PRIVATE
    -sDISABLE_EXCEPTION_CATCHING=0
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ccall
    -sENVIRONMENT=web
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/sdl-deps.js"
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=zel_sdl_runtime
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@${ZEL_WEB_ROOT}/content"
    "SHELL:--preload-file ${font}@${font}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZEL_WEB_SITE}")
  # The content package is made by the link, so any content change links again.
  file(GLOB_RECURSE content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${content} "${CMAKE_SOURCE_DIR}/web/sdl-deps.js")
  # The page itself.
  foreach(f index.html page.js page.css)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/web/${f}" "${ZEL_WEB_SITE}/${f}")
  endforeach()
endfunction()

# wasm-ld takes whole archives like GNU ld; CMake's Emscripten platform does not say so.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE
  "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
