/**
 * How a stored record is read, recognised and changed: what the record's own
 * module tells the storage layer of it.
 */
export interface RecordShape<T, Op> {
  /** The record of a parsed stored value (undefined when nothing readable is stored); never throws. */
  read: (stored: unknown) => T;
  /** Whether a parsed stored value may be written over without a copy (default: any value). */
  accepts?: (stored: unknown) => boolean;
  /** The value stored for a record (default: the record itself). */
  write?: (record: T) => unknown;
  /**
   * The record with the operations applied in order, by the record's rule
   * (applying one twice changes nothing more); never throws, never changes
   * its input, and answers a record that `accepts` takes.
   */
  apply: (record: T, ops: readonly Op[]) => T;
  /** Whether a value is one operation of the record that its reader takes (an item it would refuse is no operation). */
  isOp: (value: unknown) => value is Op;
}
