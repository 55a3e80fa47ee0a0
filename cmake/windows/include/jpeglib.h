/* libjpeg skips its own `boolean` typedef once <rpcndr.h> has been read (windows.h reads it),
   and JUCE's loader then finds no `boolean` inside its namespace. Hiding the guard while
   libjpeg's header is read gives it its own typedef again. */
#ifdef __RPCNDR_H__
#define VELTRANE_HID_RPCNDR
#undef __RPCNDR_H__
#endif
#include_next <jpeglib.h>
#ifdef VELTRANE_HID_RPCNDR
#define __RPCNDR_H__
#undef VELTRANE_HID_RPCNDR
#endif
