// ParserInterface's file helpers, which work without a parser.

#include "lxra101/parser_interface.h"

#include "lxra101/file_helpers.h"

long ParserInterface::GetFileSize(const char* path)
{
    return ::GetFileSize(path);
}

long ParserInterface::LoadFile(const char* path, char* buf, long size)
{
    return LoadBufferFromFile(path, buf, size);
}
