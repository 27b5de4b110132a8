# The commands compare_peers.py times beside other archivers.
add_executable(peer_driver peer_driver.cpp)
target_link_libraries(peer_driver PRIVATE jobbags::zeblib jobbags::pkg)
zeb_expose_folders(peer_driver PRIVATE bench)
if(LIBZIP_FOUND)
  add_executable(libzip_peer libzip_peer.c)
  target_link_libraries(libzip_peer PRIVATE PkgConfig::LIBZIP)
endif()
