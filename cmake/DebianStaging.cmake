# Run by CPack on the staged files of the packages before they are packed, to
# give them the shape Debian installs: manual pages and changelogs compressed,
# games in /usr/games, programs without a run-time path (the library is on the
# system's search path) and without the sections that only name the compiler.
set(staging ${CPACK_TEMPORARY_DIRECTORY})
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${staging} ${staging}/*)
foreach(file IN LISTS files)
  if(file MATCHES "/share/man/man[1-9]/[^/]+\\.[1-9]$" OR file MATCHES "/share/doc/[^/]+/changelog$")
    execute_process(COMMAND gzip -9n ${staging}/${file} COMMAND_ERROR_IS_FATAL ANY)
  elseif(file MATCHES "/bin/[^/]+$" OR file MATCHES "/lib/[^/]+\\.so\\.[0-9.]+$")
    if(NOT IS_SYMLINK ${staging}/${file})
      file(RPATH_REMOVE FILE ${staging}/${file})
      execute_process(COMMAND ${CPACK_VORNEXA_STRIP} --remove-section=.comment --remove-section=.note
        ${staging}/${file} COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endif()
endforeach()
file(RENAME ${staging}/game/usr/bin ${staging}/game/usr/games)
