"""What the accessibility tests share: walking the tree of accessible objects an application
shows on the accessibility bus (AT-SPI)."""


def descendants(accessible):
    """Every object below `accessible`, depth first; children the bus no longer has are skipped."""
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)
