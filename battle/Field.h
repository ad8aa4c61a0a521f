#pragma once

// The play field in design pixels, origin bottom left: the design area every screen is laid out
// in (portrait, shown whole with borders where the screen's shape differs), and the limits inside
// it that the ship's drag and the bosses keep to.
namespace Field {

inline constexpr int kWidth = 1242;
inline constexpr int kHeight = 2208;

inline constexpr float kLeft = 50;
inline constexpr float kRight = 1192;
inline constexpr float kBottom = 200;
inline constexpr float kTop = 2008;  // the ship may go higher only through the open door

}  // namespace Field
