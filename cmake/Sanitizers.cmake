# VELTRANE_SANITIZE=address,undefined or thread builds everything with those sanitizers.
set(VELTRANE_SANITIZE "" CACHE STRING "Comma-separated sanitizers to build with (address,undefined,thread)")
if(VELTRANE_SANITIZE)
  add_compile_options(-fsanitize=${VELTRANE_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${VELTRANE_SANITIZE})
endif()
