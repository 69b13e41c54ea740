# Run after the page is built (cmake -DPAGE=<folder> -DTEMPLATE=<sw.js.in> -P Offline.cmake):
# writes the page's service worker, its cache named by a hash of the files it keeps, and a
# gzipped copy (.gz, level 9) of each file but the PNG icons beside it, for servers that send
# precompressed files.
set(files index.html index.js index.wasm index.data manifest.webmanifest icon-192.png icon-512.png)
set(hashes "")
set(quoted "")
foreach(file IN LISTS files)
    file(SHA256 ${PAGE}/${file} hash)
    string(APPEND hashes "${hash}\n")
    list(APPEND quoted "'${file}'")
    if(NOT file MATCHES "[.]png$")
        file(ARCHIVE_CREATE OUTPUT ${PAGE}/${file}.gz PATHS ${PAGE}/${file} FORMAT raw
             COMPRESSION GZip COMPRESSION_LEVEL 9)
    endif()
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 ELASTRACK_WEB_VERSION)
list(JOIN quoted ", " ELASTRACK_WEB_FILES)
configure_file(${TEMPLATE} ${PAGE}/sw.js @ONLY)
file(ARCHIVE_CREATE OUTPUT ${PAGE}/sw.js.gz PATHS ${PAGE}/sw.js FORMAT raw COMPRESSION GZip
     COMPRESSION_LEVEL 9)
