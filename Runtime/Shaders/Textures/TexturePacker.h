#pragma once
// Packs 2D textures side by side into one atlas texture and tells, for every input, the
// rectangle it occupies in atlas UV units. The atlas size is a power of two (at most maxSize,
// or maxSize itself when that is not one); textures that do not fit are reduced; block-
// compressed input stays compressed when every texture allows it; all mip levels are copied.
#include "Runtime/Shaders/Textures/Rectf.h"

class Texture2D;

// Duplicates are packed once and share their rectangle; a null entry gets (0, 0, 0, 0). With
// apply the atlas's mips are rebuilt (uncompressed atlases) and it is uploaded. False (atlas and
// rectangles untouched) when 100 reductions do not make the textures fit.
bool PackTextureAtlas(Texture2D* atlas, int maxSize, int count, Texture2D** textures, Rectf* rects,
                      int padding, bool apply, bool makeNoLongerReadable);
// Packs distinct, non-null textures.
bool PackDistinctTextures(Texture2D* atlas, int maxSize, int count, Texture2D** textures, Rectf* rects,
                          int padding, int textureFlags);
