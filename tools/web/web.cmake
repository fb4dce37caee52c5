# The web build's half of the CMake project, configured by tools/web/build.sh with emcmake:
# LL_WEB_PREFIX holds SDL2, Bullet and SQLite built from Debian's sources (with their .pc files),
# LL_WEB_OUT is where the page goes, LL_WEB_NODE also links the headless game for node.
set(LL_WEB_PREFIX "" CACHE PATH "the libraries built for the web by tools/web/build.sh")
set(LL_WEB_OUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "where the page and the game go")
option(LL_WEB_NODE "also link node/lifeline.js, the headless game for node" OFF)
if(NOT LL_WEB_PREFIX)
  message(FATAL_ERROR "LL_WEB_PREFIX is not set: configure the web build with tools/web/build.sh")
endif()

# pkg-config must see the web libraries only, on every run of CMake (ninja reruns it without
# emcmake's environment when a CMake file changes).
set(ENV{PKG_CONFIG_LIBDIR} "${LL_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)

# Header-only libraries come from the Debian packages the desktop uses, each through a folder of
# its own (the host's /usr/include as a whole would bring glibc's headers in).
set(LL_WEB_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
foreach(dir nlohmann glm)
  if(NOT EXISTS "${LL_WEB_HEADERS}/${dir}")
    file(MAKE_DIRECTORY "${LL_WEB_HEADERS}")
    file(CREATE_LINK "/usr/include/${dir}" "${LL_WEB_HEADERS}/${dir}" SYMBOLIC)
  endif()
endforeach()
add_library(ll_web_headers INTERFACE)
target_include_directories(ll_web_headers SYSTEM INTERFACE "${LL_WEB_HEADERS}")
set(LL_STB_INCLUDE /usr/include/stb)

# The C++ the game is written in: exceptions (the scenario runner and the JSON reading throw),
# as WebAssembly's own exception instructions. emscripten's other kind (-fexceptions) routes every
# call that may throw through a JavaScript trampoline, which made the game several times slower
# than the desktop. Emscripten's prebuilt libc++ and libc++abi come in this variant too (the
# "-except" libraries in its cache). The browsers it needs: tools/web/README.md.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)
# The game's own code is optimised as one program at link time: the small accessors of scene
# objects and the like are inlined across files (about 5% less time on a level under node). The
# link itself goes without -flto, so that emscripten links its ordinary system libraries: with it,
# 3.1.6 takes their LTO variants, and wasm-ld refuses libc's bitcode ("attempt to add bitcode file
# after LTO"). The libraries built from Debian's sources stay ordinary objects.
add_compile_options(-flto)
# SDL is the SDL2 built above, not emscripten's own SDL 1 emulation (on by default).
add_compile_options(-sUSE_SDL=0)
add_link_options(-sUSE_SDL=0)

add_library(ll_web_openal INTERFACE)
target_link_options(ll_web_openal INTERFACE -lopenal)
set(LL_PLATFORM_LIBS PkgConfig::SDL2 PkgConfig::BULLET PkgConfig::SQLITE3 ll_web_headers ll_web_openal)

# The content is packaged under /content (lifeline.data next to the page).
set(LL_CONTENT_DIR "/content")

set(LL_WEB_DIR "${CMAKE_SOURCE_DIR}/tools/web")

# Links `target` as the page's game (LL_WEB_OUT/lifeline.js) and, with LL_WEB_NODE, a second
# executable from the same objects for node; then lays out the page around it.
function(ll_web_executables target)
  set(common
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sEXPORTED_RUNTIME_METHODS=[callMain,FS,ENV]
    -sEXPORTED_FUNCTIONS=[_main,_malloc,_free])
  set_target_properties(${target} PROPERTIES OUTPUT_NAME lifeline SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${LL_WEB_OUT}")
  target_link_options(${target} PRIVATE ${common}
    -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
    "SHELL:--pre-js ${LL_WEB_DIR}/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--exclude-file *README.md")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${LL_WEB_DIR}/pre.js")
  # The content is packaged at link time: a changed content file links again.
  file(GLOB_RECURSE content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${content})

  # The page is laid out again when the game is linked again or one of the page's own files
  # changes (a change to index.html alone links nothing).
  set(page_stamp "${CMAKE_BINARY_DIR}/page.stamp")
  add_custom_command(OUTPUT "${page_stamp}"
    COMMAND python3 "${LL_WEB_DIR}/package.py" --source "${CMAKE_SOURCE_DIR}" --out "${LL_WEB_OUT}"
    COMMAND ${CMAKE_COMMAND} -E touch "${page_stamp}"
    DEPENDS ${target} "${LL_WEB_DIR}/package.py" "${LL_WEB_DIR}/icons.py" "${LL_WEB_DIR}/index.html"
      "${LL_WEB_DIR}/sw.js"
    COMMENT "The page around the game: index.html, manifest, icons, service worker"
    VERBATIM)
  add_custom_target(${target}_page ALL DEPENDS "${page_stamp}")

  if(LL_WEB_NODE)
    get_target_property(sources ${target} SOURCES)
    add_executable(${target}_node ${sources})
    target_link_libraries(${target}_node PRIVATE ll_game)
    set_target_properties(${target}_node PROPERTIES OUTPUT_NAME lifeline SUFFIX ".js"
      RUNTIME_OUTPUT_DIRECTORY "${LL_WEB_OUT}/node")
    # The host's files as they are (content, scenarios, stores), the host's environment, the
    # process's exit status.
    file(WRITE "${CMAKE_BINARY_DIR}/node-content.js"
      "// Written by tools/web/web.cmake: this build's content, unless LIFELINE_CONTENT says otherwise.\n"
      "var lifelineNodeContent = \"${CMAKE_SOURCE_DIR}/content\";\n")
    target_link_options(${target}_node PRIVATE ${common}
      -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
      "SHELL:--pre-js ${CMAKE_BINARY_DIR}/node-content.js"
      "SHELL:--pre-js ${LL_WEB_DIR}/node-pre.js")
    set_property(TARGET ${target}_node APPEND PROPERTY LINK_DEPENDS "${LL_WEB_DIR}/node-pre.js")
  endif()
endfunction()
