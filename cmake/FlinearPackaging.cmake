# CPack: the Debian package of the program.
