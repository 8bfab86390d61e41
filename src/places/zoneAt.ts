/**
 * The IANA zone at a point. The lookup carries a packed grid of boundaries, so
 * it is loaded only on first use (the build gives it a chunk of its own).
 */
type Lookup = (lat: number, lon: number) => string;

let loading: Promise<Lookup> | null = null;

function loadLookup(): Promise<Lookup> {
  loading ??= import('@photostructure/tz-lookup').then(
    (m) => ((m as { default?: unknown }).default ?? m) as Lookup,
    (err: unknown) => {
      // Forget a failed load so that a later pick can try again.
      loading = null;
      throw err;
    },
  );
  return loading;
}

/**
 * The IANA zone name at a latitude and longitude.
 * @param lat degrees north, -90 to 90
 * @param lon degrees east, -180 to 180
 * @returns the zone name, or null when the lookup cannot load or rejects the point
 */
export async function zoneAt(lat: number, lon: number): Promise<string | null> {
  try {
    const tz = (await loadLookup())(lat, lon);
    return typeof tz === 'string' && tz !== '' ? tz : null;
  } catch {
    return null;
  }
}
