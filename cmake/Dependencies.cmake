# All of these come from the packages in packages.txt. Libraries that are only headers need no entry.
find_package(PkgConfig REQUIRED)

function(pelorin_dependency name)
    pkg_check_modules(${name} REQUIRED QUIET IMPORTED_TARGET ${ARGN})
endfunction()

pelorin_dependency(fmt fmt)
pelorin_dependency(xml pugixml)
pelorin_dependency(zip libzip)
pelorin_dependency(sdl sdl2 SDL2_image SDL2_ttf)
pelorin_dependency(png libpng)
pelorin_dependency(sound openal vorbisfile)
pelorin_dependency(enet libenet)
pelorin_dependency(sqlite sqlite3)
pelorin_dependency(curl libcurl)
pelorin_dependency(ssl openssl)
pelorin_dependency(httplib cpp-httplib)
pelorin_dependency(svg librsvg-2.0 cairo libpng)
