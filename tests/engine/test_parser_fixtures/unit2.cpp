// Included by full.cpp; one initialized global and an empty main block.
int u2 = 2;
{
}
