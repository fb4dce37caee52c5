#pragma once
namespace ll {
// Adds the renderer's scenario forms: `expect camera SELECTOR` holds when that object's Camera is
// the one rendering the view; `quality N` sets the render quality level and `expect quality N`
// reads it. None needs GL.
void registerRenderScenario();
} // namespace ll
