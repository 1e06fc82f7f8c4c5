# Makes the title folder that opens the sample's book of mini-games: every
# file of sample/Data linked (scene caches left out: the host writes its own
# beside the links), "meta.inf" linked and config.xml copied with
# "Root.StartBook" "Games". Run with -DSAMPLE=<sample folder> -DTITLE=<title
# folder>; the title's Data folder is made again each time.
if(NOT SAMPLE OR NOT TITLE)
  message(FATAL_ERROR "SampleGames.cmake needs -DSAMPLE=... and -DTITLE=...")
endif()

file(REMOVE_RECURSE "${TITLE}/Data")
file(MAKE_DIRECTORY "${TITLE}/Data")
file(REMOVE "${TITLE}/meta.inf")
file(CREATE_LINK "${SAMPLE}/meta.inf" "${TITLE}/meta.inf" SYMBOLIC)

file(GLOB_RECURSE files RELATIVE "${SAMPLE}/Data" "${SAMPLE}/Data/*")
foreach(file IN LISTS files)
  if(file MATCHES "\\.xub$")
    continue()
  endif()
  get_filename_component(folder "${TITLE}/Data/${file}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  if(file STREQUAL "config.xml")
    file(READ "${SAMPLE}/Data/config.xml" config)
    string(REGEX REPLACE "(<property name=\"StartBook\" type=\"string\" value=\")[^\"]*\"" "\\1Games\"" games
           "${config}")
    if(games STREQUAL config)
      message(FATAL_ERROR "${SAMPLE}/Data/config.xml has no \"StartBook\" property")
    endif()
    file(WRITE "${TITLE}/Data/config.xml" "${games}")
  else()
    file(CREATE_LINK "${SAMPLE}/Data/${file}" "${TITLE}/Data/${file}" SYMBOLIC)
  endif()
endforeach()
