/* The data tree's flat layer over the key index. */
#include "data_tree/dt_rbtree.h"

#include "data_tree/misc.h"

/* Forwards tree operations to the matching red-black tree functions with arguments and results
   unchanged, so ownership and null handling are whatever those functions define. The two node
   accessors differ: they read the node's fields directly. No state is kept here between calls. */
dt_rbtree_t* dt_rbtree_create(rb_compare_fn compare, rb_release_fn destroy_key, rb_release_fn destroy_info,
                              rb_print_fn print_key, rb_print_fn print_info)
{
    return RBTreeCreate(compare, destroy_key, destroy_info, print_key, print_info);
}

dt_rbtree_node_t* dt_rbtree_insert(dt_rbtree_t* tree, void* key, void* info)
{
    return RBTreeInsert(tree, key, info);
}

void dt_rbtree_delete(dt_rbtree_t* tree, dt_rbtree_node_t* node)
{
    RBDelete(tree, node);
}

void dt_rbtree_destroy(dt_rbtree_t* tree)
{
    RBTreeDestroy(tree);
}

dt_rbtree_node_t* dt_rbtree_exact_query(dt_rbtree_t* tree, const void* key)
{
    return RBExactQuery(tree, key);
}

stk_stack* dt_rbtree_enumerate(dt_rbtree_t* tree, const void* low, const void* high)
{
    return RBEnumerate(tree, low, high);
}

void dt_rbtree_print(dt_rbtree_t* tree)
{
    RBTreePrint(tree);
}

dt_rbtree_node_t* dt_tree_successor(dt_rbtree_t* tree, dt_rbtree_node_t* node)
{
    return TreeSuccessor(tree, node);
}

dt_rbtree_node_t* dt_tree_predecessor(dt_rbtree_t* tree, dt_rbtree_node_t* node)
{
    return TreePredecessor(tree, node);
}

/* Dereferences the node at once, so it must not be null. The result is the pointer held in the
   node, not a copy; changing how that key compares would leave the node misplaced in the tree. */
void* dt_rbtree_node_key(const dt_rbtree_node_t* node)
{
    return node->key;
}

void* dt_rbtree_node_info(const dt_rbtree_node_t* node)
{
    return node->info;
}

void* dt_null_function(void* arg)
{
    return NullFunction(arg);
}
