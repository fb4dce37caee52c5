# Tests of the web version: the page in headless Chromium (scenarios inside the page, the canvas
# against the desktop's screenshots, touch and tilt, progress kept across reloads) and the
# WebAssembly build under node against the native game (the autopilot's results). They run on the
# web build in LL_WEB_BUILD_DIR (tools/web/build.sh --node makes it; ./test.sh runs it first) and
# report "skipped" (exit 77) where it, chromium or node is missing.
set(LL_WEB_BUILD_DIR "${PROJECT_SOURCE_DIR}/build-web" CACHE PATH "The web build the browser tests use (tools/web/build.sh)")
find_program(LL_NODE NAMES node nodejs)

set(ll_web_env "LIFELINE_WEB_BUILD=${LL_WEB_BUILD_DIR}" "LIFELINE_NATIVE=$<TARGET_FILE:lifeline>")
set(ll_web_browser_tests scenarios screens touch progress)

foreach(name ${ll_web_browser_tests})
  if(LL_NODE)
    add_test(NAME web.${name} COMMAND ${LL_NODE} ${CMAKE_CURRENT_LIST_DIR}/${name}.test.mjs)
  else()
    add_test(NAME web.${name} COMMAND sh -c "echo 'skipped: node is not installed'; exit 77")
  endif()
  # Chromium with its software WebGL keeps two cores busy; one browser test at a time.
  set_tests_properties(web.${name} PROPERTIES ENVIRONMENT "${ll_web_env}" SKIP_RETURN_CODE 77 TIMEOUT 900
    PROCESSORS 2 RESOURCE_LOCK web_browser)
endforeach()

# Every level of the level table (LL_LAST_LEVEL: tests/CMakeLists.txt reads it from content/levels.json).
foreach(level RANGE 0 ${LL_LAST_LEVEL})
  if(LL_NODE)
    add_test(NAME web.same_result.level${level} COMMAND ${LL_NODE} ${CMAKE_CURRENT_LIST_DIR}/same_result.test.mjs ${level})
  else()
    add_test(NAME web.same_result.level${level} COMMAND sh -c "echo 'skipped: node is not installed'; exit 77")
  endif()
  set_tests_properties(web.same_result.level${level} PROPERTIES ENVIRONMENT "${ll_web_env}" SKIP_RETURN_CODE 77
    TIMEOUT 900 PROCESSORS 2)
endforeach()
