// The GL state wrapper, the render system's start-up and shutdown, and the 2D
// frame set-up of the 480 x 272 screen.
#pragma once

// Creates the rendering services; returns the text module's start-up result.
int RH_InitRenderSystem();
// Destroys the rendering services, once, at exit.
void RH_UninitRenderSystem();
// Pixel coordinates with the origin at the top left: (x, y) to (right, bottom).
void RH_Set2DMode(int x, int y, int right, int bottom);
// Clears the colour buffer only.
void RH_ClearScreen();
