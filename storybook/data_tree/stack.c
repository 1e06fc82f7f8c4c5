/* Linked stack of info pointers. */
#include "data_tree/stack.h"

#include "data_tree/misc.h"

#include <stdlib.h>

stk_stack* StackCreate(void)
{
    stk_stack* s = (stk_stack*)SafeMalloc(sizeof *s);
    s->top = s->tail = NULL;
    return s;
}

void StackPush(stk_stack* stack, void* info)
{
    stk_stack_node* n = (stk_stack_node*)SafeMalloc(sizeof *n);
    n->info = info;
    n->next = stack->top;
    stack->top = n;
    if (!stack->tail)
        stack->tail = n;
}

/* A stored null info looks the same as an empty stack; StackNotEmpty tells them apart. */
void* StackPop(stk_stack* stack)
{
    stk_stack_node* n = stack->top;
    if (!n)
        return NULL;
    void* info = n->info;
    stack->top = n->next;
    if (!stack->top)
        stack->tail = NULL;
    free(n);
    return info;
}

/* The tail pointer lets the lists be linked without walking them. Neither argument may be null,
   they must be different stacks, and the caller goes on with the returned pointer only. */
stk_stack* StackJoin(stk_stack* first, stk_stack* second)
{
    if (!first->tail) {
        free(first);
        return second;
    }
    first->tail->next = second->top;
    /* An empty second stack has no tail, so the first keeps its own. */
    if (second->tail)
        first->tail = second->tail;
    free(second);
    return first;
}

void StackDestroy(stk_stack* stack, void (*release)(void* info))
{
    if (!stack)
        return;
    stk_stack_node* n = stack->top;
    while (n) {
        /* The link is read before the node is freed. */
        stk_stack_node* next = n->next;
        if (release)
            release(n->info);
        free(n);
        n = next;
    }
    free(stack);
}

stk_stack_node* StackNotEmpty(const stk_stack* stack)
{
    return stack ? stack->top : NULL;
}
