-- The credits screen's pages, shown in this order; each page's first line is its heading.
Credits = {
  {
    "$$CREDITS_TEAM$$Zorvandel",
    "A game by KezGames",
    "Design, code, pictures, sounds and music: the Zorvandel team",
    "Every picture, sound and tune is made by the game's own generators",
  },
  {
    "$$CREDITS_LIBRARIES$$Built with",
    "SDL 2",
    "Lua 5.1",
    "TinyXML",
    "XZ Utils (LZMA)",
    "libpng and zlib",
    "libjpeg-turbo",
    "OpenJPEG",
    "Tremor, libogg and libvorbis",
    "libopenmpt",
    "FreeType and Fontconfig",
  },
  {
    "$$CREDITS_FONTS$$Fonts",
    "DejaVu Sans and DejaVu Sans Bold",
    "Liberation Sans Bold and Liberation Mono",
  },
  {
    "$$CREDITS_LICENCES$$Licences",
    "SDL 2, zlib, libpng, TinyXML: zlib-style licences",
    "Lua 5.1, libopenmpt: MIT and BSD licences",
    "libjpeg-turbo, OpenJPEG, Ogg, Vorbis, Tremor: BSD-style licences",
    "FreeType: FreeType licence; Fontconfig: MIT-style licence",
    "XZ Utils (LZMA): public domain",
    "DejaVu fonts: Bitstream Vera licence; Liberation: SIL Open Font Licence",
    "The licence texts are beside the fonts in the data folder",
  },
}
