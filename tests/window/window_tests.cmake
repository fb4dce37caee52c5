# Window tests: the real game in a virtual display (Xvfb) with Mesa's software rasteriser.
# They report "skipped" where xvfb-run is not installed.
add_test(NAME window.render_smoke
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/render_smoke.sh $<TARGET_FILE:lifeline> $<TARGET_FILE:png_probe>
          ${CMAKE_CURRENT_LIST_DIR}/render_smoke.scenario ${LL_TEST_SCENES})
set_tests_properties(window.render_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
