# Every library comes from the distribution's packages (.ci/packages.txt); each is wrapped in one
# imported target named Vesk::<name> so that folders state what they use and nothing else.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(vesk_pkg name)
  pkg_check_modules(${name}_PKG REQUIRED IMPORTED_TARGET ${ARGN})
  add_library(Vesk::${name} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(Vesk::${name} INTERFACE PkgConfig::${name}_PKG)
endfunction()

# The C++ build of Lua: errors unwind as exceptions, so destructors run on the way out. Its static
# archive goes into each program: a script's every step calls into Lua, and calls inside the
# program are direct, where calls into a shared library go through the dynamic linker's tables.
pkg_check_modules(LUA_PKG REQUIRED lua5.4-c++)
find_library(LUA_ARCHIVE NAMES liblua5.4-c++.a HINTS ${LUA_PKG_LIBRARY_DIRS} REQUIRED)
add_library(Vesk::lua INTERFACE IMPORTED GLOBAL)
target_include_directories(Vesk::lua INTERFACE ${LUA_PKG_INCLUDE_DIRS})
target_link_libraries(Vesk::lua INTERFACE ${LUA_ARCHIVE} m)

# The modules' own .pc files would add the C build of Lua, so they are linked by name. They name no
# Lua library of their own: the linker takes what they call of Lua into the program and exports it,
# so that they run on the program's one Lua.
add_library(Vesk::lua_modules INTERFACE IMPORTED GLOBAL)
target_link_libraries(Vesk::lua_modules INTERFACE lua5.4-cjson lua5.4-lpeg lua5.4-socket Vesk::lua)

vesk_pkg(fmt fmt)
vesk_pkg(nettle nettle)
vesk_pkg(curl libcurl)
vesk_pkg(zlib zlib)
vesk_pkg(zip libzip)
vesk_pkg(pcre2 libpcre2-8)
vesk_pkg(utf8proc libutf8proc)
vesk_pkg(sdl2 sdl2)
vesk_pkg(egl egl)
vesk_pkg(gles glesv2)
vesk_pkg(freetype freetype2)
vesk_pkg(png libpng)
vesk_pkg(turbojpeg libturbojpeg)
vesk_pkg(protobuf protobuf)
vesk_pkg(httplib cpp-httplib)
# Ogg Vorbis: the reference decoder, which stands up to damaged streams; the encoder for tests only.
vesk_pkg(vorbisfile vorbisfile vorbis ogg)
vesk_pkg(vorbisenc vorbisenc vorbis ogg)

add_library(Vesk::json INTERFACE IMPORTED GLOBAL)   # nlohmann-json, header only
add_library(Vesk::glm INTERFACE IMPORTED GLOBAL)
target_compile_definitions(Vesk::glm INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
add_library(Vesk::cli11 INTERFACE IMPORTED GLOBAL)
add_library(Vesk::stb INTERFACE IMPORTED GLOBAL)
target_include_directories(Vesk::stb INTERFACE /usr/include/stb)

add_library(Vesk::recast INTERFACE IMPORTED GLOBAL)
target_include_directories(Vesk::recast INTERFACE /usr/include/recastnavigation)
target_link_libraries(Vesk::recast INTERFACE Recast Detour DetourTileCache)

add_library(Vesk::bullet INTERFACE IMPORTED GLOBAL)
target_include_directories(Vesk::bullet INTERFACE /usr/include/bullet)
target_link_libraries(Vesk::bullet INTERFACE BulletCollision LinearMath)

add_library(Vesk::tinygltf INTERFACE IMPORTED GLOBAL)
target_link_libraries(Vesk::tinygltf INTERFACE tinygltf)

# GCC's own libbacktrace: call stacks with file and line.
add_library(Vesk::backtrace INTERFACE IMPORTED GLOBAL)
target_link_libraries(Vesk::backtrace INTERFACE backtrace)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(Vesk::backtrace INTERFACE -idirafter /usr/lib/gcc/x86_64-linux-gnu/12/include)
  target_link_directories(Vesk::backtrace INTERFACE /usr/lib/gcc/x86_64-linux-gnu/12)
endif()

if(VESK_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VESK_BENCHMARKS AND NOT VESK_FUZZ)
  find_package(benchmark REQUIRED)
endif()

if(VESK_TESTS)
  include(GoogleTest)
endif()
