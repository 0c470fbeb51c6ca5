using System;
using System.Collections;
using System.Collections.Generic;
using VantuEngine;

// The interface's growable list. Per-frame code reads items[0 .. count - 1] directly, so both
// fields stay public and items is a plain array whose length is the capacity. Clear keeps the
// array (and what it holds) so that lists refilled every frame stop allocating.
public class BetterList<T>
{
    public T[] items;
    public int count;

    // Greater than 0 when left belongs after right.
    public delegate int CompareCallback(T left, T right);

    public BetterList()
    {
    }

    public T this[int index]
    {
        get
        {
            CheckSlot(index);
            return items[index];
        }
        set
        {
            CheckSlot(index);
            items[index] = value;
        }
    }

    // Slots are checked against the capacity, not the count: a slot past the count reads what
    // it last held.
    private void CheckSlot(int index)
    {
        if (items == null || index < 0 || index >= items.Length)
            throw new IndexOutOfRangeException("Index was outside the bounds of the list's storage.");
    }

    public Enumerator GetEnumerator()
    {
        return new Enumerator(this);
    }

    public void Grow()
    {
        T[] grown = new T[items != null ? Mathf.Max(items.Length << 1, 32) : 32];
        if (items != null && count > 0)
            items.CopyTo(grown, 0);
        items = grown;
    }

    public void TrimToSize()
    {
        if (count > 0)
        {
            if (count < items.Length)
            {
                T[] trimmed = new T[count];
                for (int i = 0; i < count; ++i)
                    trimmed[i] = items[i];
                items = trimmed;
            }
        }
        else
        {
            items = null;
        }
    }

    public void Clear()
    {
        count = 0;
    }

    public void FreeStorage()
    {
        items = null;
        count = 0;
    }

    public void Add(T item)
    {
        if (items == null || count == items.Length)
            Grow();
        items[count++] = item;
    }

    public void Insert(int index, T item)
    {
        if (items == null || count == items.Length)
            Grow();
        if (index > -1 && index < count)
        {
            for (int i = count; i > index; --i)
                items[i] = items[i - 1];
            items[index] = item;
            ++count;
        }
        else
        {
            Add(item);
        }
    }

    public bool Contains(T item)
    {
        return IndexOf(item) != -1;
    }

    public int IndexOf(T item)
    {
        if (items == null)
            return -1;
        EqualityComparer<T> equality = EqualityComparer<T>.Default;
        for (int i = 0; i < count; ++i)
            if (equality.Equals(items[i], item))
                return i;
        return -1;
    }

    public bool Remove(T item)
    {
        int index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }

    public void RemoveAt(int index)
    {
        if (items == null || index < 0 || index >= count)
            return;
        --count;
        for (int i = index; i < count; ++i)
            items[i] = items[i + 1];
        items[count] = default(T);
    }

    public T Pop()
    {
        if (items == null || count == 0)
            return default(T);
        T last = items[--count];
        items[count] = default(T);
        return last;
    }

    // Trims and hands out the list's own array: the caller and the list share it.
    public T[] ToArray()
    {
        TrimToSize();
        return items;
    }

    // A stable bubble sort whose passes start just before the first swap of the pass before. A
    // consistent order never needs more than count passes; stopping there keeps a comparer that
    // answers "after" both ways from sorting forever.
    public void Sort(CompareCallback comparer)
    {
        int last = count - 1;
        int start = 0;
        bool changed = true;
        for (int pass = 0; changed && pass < count; ++pass)
        {
            changed = false;
            for (int i = start; i < last; ++i)
            {
                if (comparer(items[i], items[i + 1]) > 0)
                {
                    T swap = items[i];
                    items[i] = items[i + 1];
                    items[i + 1] = swap;
                    changed = true;
                }
                else if (!changed)
                {
                    start = i == 0 ? 0 : i - 1;
                }
            }
        }
    }

    // Reads the list's count and array afresh at every step: appended elements are visited,
    // removals end the walk early, and growth is followed.
    public class Enumerator : IEnumerator<T>
    {
        private BetterList<T> list;
        private int index;
        private int state;
        private T current;

        public Enumerator(BetterList<T> list)
        {
            this.list = list;
        }

        public T Current
        {
            get { return current; }
        }

        object IEnumerator.Current
        {
            get { return current; }
        }

        public bool MoveNext()
        {
            int was = state;
            state = -1;
            if (was == 0)
            {
                if (list.items == null)
                    return false;
                index = 0;
            }
            else if (was == 1)
            {
                ++index;
            }
            else
            {
                return false;
            }
            if (index < list.count)
            {
                current = list.items[index];
                state = 1;
                return true;
            }
            return false;
        }

        public void Dispose()
        {
            state = -1;
        }

        public void Reset()
        {
            throw new NotSupportedException();
        }
    }
}
