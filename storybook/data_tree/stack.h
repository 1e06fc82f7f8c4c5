/* A small singly linked stack of info pointers; the key index hands back
 * range-query results in it. */
#ifndef DT_STACK_H
#define DT_STACK_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct stk_stack_node {
    void* info;
    struct stk_stack_node* next;
} stk_stack_node;

typedef struct stk_stack {
    stk_stack_node* top;
    stk_stack_node* tail;
} stk_stack;

stk_stack* StackCreate(void);
void StackPush(stk_stack* stack, void* info);
/* The top info, or null when the stack is empty. */
void* StackPop(stk_stack* stack);
/* Hangs the second stack's nodes after the first's; returns the joined stack
 * and frees the other record. */
stk_stack* StackJoin(stk_stack* first, stk_stack* second);
/* Calls release on every info from top to bottom and frees the stack. */
void StackDestroy(stk_stack* stack, void (*release)(void* info));
/* The top node: non-null means not empty. */
stk_stack_node* StackNotEmpty(const stk_stack* stack);

#ifdef __cplusplus
}
#endif

#endif
