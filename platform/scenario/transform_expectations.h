#pragma once
// Scenario expectations about where objects are:
//   expect position SELECTOR X Y Z [~TOL]       world position, each coordinate within TOL
//   expect localposition SELECTOR X Y Z [~TOL]  position in the parent's frame
//   expect rotation SELECTOR X Y Z [~TOL]       world rotation given as Euler angles in degrees;
//                                               holds when the turn between the two is at most TOL
//                                               degrees (so 360 and 0, or -90 and 270, agree)
namespace ll {

void registerTransformExpectations();

} // namespace ll
