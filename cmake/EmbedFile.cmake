# Writes OUTPUT, a C++ file holding the bytes of INPUT as the array SYMBOL.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "#include \"embedded_${SYMBOL}.h\"\nnamespace vornexa_data {\nalignas(16) const unsigned char ${SYMBOL}[${size} + 1] = {\n${bytes}0};\nconst std::size_t ${SYMBOL}_size = ${size};\n}\n")
