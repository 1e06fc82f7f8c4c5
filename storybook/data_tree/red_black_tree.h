/* Ordered key index: a red-black tree from opaque keys to opaque infos, with
 * a caller-supplied comparison and release functions. Equal keys are allowed;
 * a later insertion follows the earlier ones in key order. */
#ifndef DT_RED_BLACK_TREE_H
#define DT_RED_BLACK_TREE_H

#include "data_tree/stack.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when a is greater than b, 0 when equal, anything else when less. */
typedef int (*rb_compare_fn)(const void* a, const void* b);
typedef void (*rb_release_fn)(void* p);
typedef void (*rb_print_fn)(const void* p);

typedef struct rb_red_blk_node {
    void* key;
    void* info;
    int red; /* non-zero red, zero black */
    struct rb_red_blk_node* left;
    struct rb_red_blk_node* right;
    struct rb_red_blk_node* parent;
} rb_red_blk_node;

typedef struct rb_red_blk_tree {
    rb_compare_fn Compare;
    rb_release_fn DestroyKey;
    rb_release_fn DestroyInfo;
    rb_print_fn PrintKey;
    rb_print_fn PrintInfo;
    /* The real root hangs from root->left; every missing child is nil. */
    rb_red_blk_node* root;
    rb_red_blk_node* nil;
} rb_red_blk_tree;

rb_red_blk_tree* RBTreeCreate(rb_compare_fn compare, rb_release_fn destroy_key, rb_release_fn destroy_info,
                              rb_print_fn print_key, rb_print_fn print_info);
rb_red_blk_node* RBTreeInsert(rb_red_blk_tree* tree, void* key, void* info);
/* The node whose key compares equal, or null. */
rb_red_blk_node* RBExactQuery(rb_red_blk_tree* tree, const void* key);
/* Releases the node's key and info and removes it. */
void RBDelete(rb_red_blk_tree* tree, rb_red_blk_node* node);
void RBTreeDestroy(rb_red_blk_tree* tree);
/* Every node with low <= key <= high; popped in ascending key order. */
stk_stack* RBEnumerate(rb_red_blk_tree* tree, const void* low, const void* high);
/* The next or previous node in key order, or tree->nil. */
rb_red_blk_node* TreeSuccessor(rb_red_blk_tree* tree, rb_red_blk_node* node);
rb_red_blk_node* TreePredecessor(rb_red_blk_tree* tree, rb_red_blk_node* node);
void RBTreePrint(rb_red_blk_tree* tree);

#ifdef __cplusplus
}
#endif

#endif
