# Writes a C++ source holding a file's bytes: cmake -DINPUT=file -DOUTPUT=source.cpp -DNAME=symbol
# -P EmbedFile.cmake. The array is NAME, its size NAME + "Size".
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
file(SIZE "${INPUT}" size)
file(WRITE "${OUTPUT}" "// Made from ${INPUT} at build time.\nextern const unsigned char ${NAME}[] = { ${bytes} };\nextern const unsigned long ${NAME}Size = ${size};\n")
