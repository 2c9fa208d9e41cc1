#pragma once

#include <string>

// Armature data in JSON for the armature benchmarks: a chain of `bones`
// bones named "b0", "b1", ..., each showing the sprite frame "cell.png", and
// a looping movement "wave" of `frames` frames with three eased key frames per
// bone. The armature and its animation are both named "bench".
inline std::string benchArmatureJson(int bones, int frames) {
  const std::string middle = std::to_string(frames / 2);
  const std::string last = std::to_string(frames - 1);
  std::string boneData;
  std::string tracks;
  for (int i = 0; i < bones; ++i) {
    const std::string name = "b" + std::to_string(i);
    if (i > 0) {
      boneData += ",";
      tracks += ",";
    }
    boneData += R"({"name":")" + name + "\"";
    if (i > 0) boneData += R"(,"parent":"b)" + std::to_string(i - 1) + "\"";
    boneData += R"(,"x":4,"y":1,"display_data":[{"name":"cell.png","displayType":0,"skin_data":[{}]}]})";
    tracks += R"({"name":")" + name + R"(","frame_data":[{"fi":0,"dI":0,"twE":3},{"fi":)" + middle +
              R"(,"kX":0.2,"kY":0.2,"x":2,"dI":0,"twE":3},{"fi":)" + last + R"(,"dI":0}]})";
  }
  return R"({"armature_data":[{"name":"bench","version":1.0,"bone_data":[)" + boneData +
         R"(]}],"animation_data":[{"name":"bench","mov_data":[{"name":"wave","dr":)" + std::to_string(frames) +
         R"(,"lp":true,"mov_bone_data":[)" + tracks + "]}]}]}";
}
