/*
 * Fills in the message box style, with one colour shared by border, title and button, and another
 * by the text and the pressed button.
 */
#include "app/MessageBoxLook.h"

eng::MessageBoxStyle MessageBoxLook::style() {
    eng::MessageBoxStyle s;
    s.fontFile = "fonts/Roboto-Regular.ttf";
    s.clickEffect = "btn.wav";
    s.shade = {40, 56, 64, 150};
    s.panel = {228, 234, 237, 255};
    s.border = {101, 135, 147, 255};
    s.titleColor = {101, 135, 147, 255};
    s.textColor = {137, 159, 163, 255};
    s.button = {101, 135, 147, 255};
    s.buttonPressed = {137, 159, 163, 255};
    s.buttonText = {255, 255, 255, 255};
    return s;
}
