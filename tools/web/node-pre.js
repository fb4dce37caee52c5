// The headless game under node: the environment reaches the program (emscripten's own ENV starts
// from a fixed set), and the content is this build's unless LIFELINE_CONTENT names another.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  for (var key in process.env) ENV[key] = process.env[key];
  if (!ENV.LIFELINE_CONTENT) ENV.LIFELINE_CONTENT = lifelineNodeContent;
});
