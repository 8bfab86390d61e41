export interface Hosts {
  web: string;
  api: string;
  raw: string;
  gist: string;
  geocoder: string;
}
export function loadHosts(file?: string): Hosts;
export function connectOrigins(hosts: Hosts): string[];
export function pagePolicy(hosts: Hosts): string;
