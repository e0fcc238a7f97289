// Included by full.cpp; one initialized global and an empty main block.
int u1 = 1;
{
}
