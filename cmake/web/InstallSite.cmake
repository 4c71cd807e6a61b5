# The web game, as scripts/build_web writes it into build/web/site, is installed into
# share/tumbra/web, where tumbra-server looks when its settings name no webDir. Whether it is there is
# decided at install time, since the web build is made apart from this one: without it, the install
# says so in one line and goes on, and the server serves its routes without a page. TUMBRA_WEB_SITE
# in the environment of the install names another built site.
set(TUMBRA_WEB_SITE ${CMAKE_SOURCE_DIR}/build/web/site
    CACHE PATH "The built web site that cmake --install puts into share/tumbra/web")
install(CODE "
  set(site \"${TUMBRA_WEB_SITE}\")
  if(DEFINED ENV{TUMBRA_WEB_SITE})
    set(site \"\$ENV{TUMBRA_WEB_SITE}\")
  endif()
  set(web \"\${CMAKE_INSTALL_PREFIX}/share/tumbra/web\")
  if(EXISTS \"\${site}/index.html\")
    # The site's file names carry their contents' hashes: an older install's files would pile up.
    file(REMOVE_RECURSE \"\$ENV{DESTDIR}\${web}\")
    file(INSTALL DESTINATION \"\${web}\" TYPE DIRECTORY FILES \"\${site}/\")
  else()
    message(STATUS \"No web game to install: \${site} holds none (scripts/build_web builds it)\")
  endif()
")
